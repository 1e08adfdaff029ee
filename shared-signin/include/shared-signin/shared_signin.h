// The shared sign-in library: record, credential vault, state folder, device
// lock, signed-out stamp, server calls and sign-out everywhere.
#pragma once

#include "shared-signin/clock.h"
#include "shared-signin/context.h"
#include "shared-signin/device_lock.h"
#include "shared-signin/record.h"
#include "shared-signin/server_calls.h"
#include "shared-signin/sign_out.h"
#include "shared-signin/state_folder.h"
#include "shared-signin/vault.h"
