// The binding library between the engine's classes and Lua: include this in
// registration files (bindings/).
#pragma once

#include "script/callluafunction.h"
#include "script/declare.h"
#include "script/host.h"
#include "script/stlcontainer.h"
