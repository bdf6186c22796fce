// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SERVERMODE_H
#define SERVERMODE_H

// True in the server: the model then loads no pictures, builds no
// animations or sound players, and actors move by plain position changes;
// the audio layer holds a silent round timer instead of a plug-in. Both
// layers read it, so it belongs to neither.
extern bool serverMode;

#endif // SERVERMODE_H
