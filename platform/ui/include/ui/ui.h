// The window model in one include.
#pragma once
#include "ui/app.h"
#include "ui/base.h"
#include "ui/controls.h"
#include "ui/data.h"
#include "ui/form.h"
#include "ui/grid.h"
