// Reception and program requests of the main window.

#include "app/WendrixMain.h"
