// The program's entry: start-up, the message loop, and the orderly end.
#pragma once

namespace sorvelin {

int ProgramMain(int argc, char** argv);

}  // namespace sorvelin
