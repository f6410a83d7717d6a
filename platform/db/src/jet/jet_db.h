// db/db.h for the dialect's sources: the header names a member EOF, which <cstdio> (pulled in by
// <string>) defines as a macro; the macro is set aside around it.
#pragma once

#include <cstdio>

#ifdef EOF
#pragma push_macro("EOF")
#undef EOF
#include "db/db.h"
#pragma pop_macro("EOF")
#else
#include "db/db.h"
#endif
