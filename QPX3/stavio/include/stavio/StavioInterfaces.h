// Every interface of the Stavio host in one include.
#pragma once

#include "stavio/ihostbase.h"
#include "stavio/igui.h"
#include "stavio/imixer.h"
#include "stavio/iproject.h"
#include "stavio/imedia.h"
