// The display window and its GL context.
#include "app/display.h"

void vaneClosewindow() {}
