// The drawing of the program icon, shared by the icon resource and the build's icon files.
#pragma once

class QPainter;

// Paints the program icon into the square (0, 0, size, size) of the painter's device.
void PaintProgramIcon(QPainter& p, int size);
