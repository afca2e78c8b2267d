// SQUninstallHelper: see src/repository/ui/CompanionDialogs.h.
#include "repository/ui/CompanionDialogs.h"

// Passes the command line on; the helper's result becomes the exit code.
int main(int argc, char** argv) { return sq::ui::RunUninstallHelper(argc, argv); }
