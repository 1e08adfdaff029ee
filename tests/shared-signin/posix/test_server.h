// The local servers of the server-call tests: in process on Linux.
#pragma once

#include "../stalling_server.h"
#include "../support.h"
