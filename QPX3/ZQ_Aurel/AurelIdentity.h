// The identity of one reverb build (hall, room or plate), handed to the
// plug-in module by the build (build/AurelBuild.cpp). Each build links
// exactly one of the libraries zq_aurel_hall, zq_aurel_room, zq_aurel_plate
// (ZQ_AUREL_TYPE 0, 1, 2).
// The maker's texts are shared with the channel strip (module/QpxVendor.h).
#pragma once

// The reverb takes no MIDI (Get_UseMidi).
#include "module/BuildIdentity.h"

// The build's reverb type (0 hall, 1 room, 2 plate).
long Get_AurelReverbType();
