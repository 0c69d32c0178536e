// The demo timeline: draws the whole picture of one frame into the back buffer.
#pragma once

void timeline();  // one frame's picture, from the demo clock
