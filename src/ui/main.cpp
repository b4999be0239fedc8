// kv41bibentry: the bibliographic registration program of the suite.
#include "ui/run_program.h"

int main(int argc, char** argv) { return kv::RunProgram(argc, argv); }
