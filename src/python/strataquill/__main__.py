"""python3 -m strataquill batch RECIPE.json FILES... -o OUTDIR [--workers N] [--scheduler ADDRESS]"""
import sys


def main(argv):
    if len(argv) < 1 or argv[0] not in ("batch",):
        sys.stderr.write("usage: python3 -m strataquill batch RECIPE.json FILES... -o OUTDIR [--workers N] "
                         "[--scheduler ADDRESS] [--csv SUMMARY.csv] [--yes]\n")
        return 2
    from ._batch import main as batch_main

    return batch_main(argv[1:])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
