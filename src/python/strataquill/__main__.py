"""strataquill-cli batch runs this as: python3 -I -c ... PACKAGE_FOLDER batch RECIPE.json FILES... -o OUTDIR
[--workers N [--force-workers]] [--scheduler ADDRESS] [--csv SUMMARY.csv] [--resume] [--yes]"""
import sys


def main(argv):
    if len(argv) < 1 or argv[0] not in ("batch",):
        sys.stderr.write("usage: python3 -m strataquill batch RECIPE.json FILES... -o OUTDIR [--workers N "
                         "[--force-workers]] [--scheduler ADDRESS] [--csv SUMMARY.csv] [--resume] [--yes]\n")
        return 2
    from ._batch import main as batch_main

    return batch_main(argv[1:])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
