// The stand-in frame-grabber server as a program: argv[1] is the process
// number of the client that started it; without it the server was started by hand.
#include "fg_server.h"

#include <cstdio>

int main(int argc, char** argv)
{
  FGStandIn::Server server(argc > 1 ? argv[1] : "");
  std::string error;
  if (!server.run(&error))
  {
    std::fprintf(stderr, "kyb-server stand-in: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
