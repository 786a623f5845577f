#pragma once

#include <QPixmap>

// The two 32x32 pictures of the send button: 0 a grey folder with an arrow (nothing
// loaded), 1 a coloured folder with a green arrow (a program is loaded and can be sent).
QPixmap sendButtonPicture(int index);
