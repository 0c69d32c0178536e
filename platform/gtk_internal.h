// What the GTK files of the platform layer share. Included only by platform/ sources.
#pragma once

namespace platform::gtk {

bool start();  // starts GTK once; false when there is no display to show anything on
void drain();  // lets GTK handle what is pending, so that closed windows leave the screen

}  // namespace platform::gtk
