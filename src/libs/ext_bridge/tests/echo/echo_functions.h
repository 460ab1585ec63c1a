#pragma once

// Function numbers of the test module program.
namespace EchoFunction
{
enum : int
{
  ECHO = 1,        // int, string, double vector, string vector, bool -> transformed
  USER_ERROR = 2,  // throws UserException(7, "no model")
  DATA_ERROR = 3,  // reads a string that is not there
  SHARED_SUM = 4,  // uint offset, uint count -> uint64 byte sum; inverts the bytes
  DIE = 5,         // ends the process at once
  HANG = 6,        // never answers
  ENVIRONMENT = 7, // -> int pid, string PATH, string LD_LIBRARY_PATH
  BYTES = 8        // uint count -> byte vector of that size
};
}
