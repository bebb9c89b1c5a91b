#pragma once

class QMessageBox;

// Under Wayland the title bar of a box is drawn by Qt itself: the title is centred over the whole
// width and cut where the window's icon on the left and its three buttons on the right begin. A
// message box sizes itself to its text alone, so a short prompt under a longer title, as in
// "Memorizzo i nuovi dati ? " under "Termina il programma", showed only the middle of the title.
// This widens the box so that its whole title shows; the box stays centred on its parent.
void ShowWholeTitle(QMessageBox &box);
