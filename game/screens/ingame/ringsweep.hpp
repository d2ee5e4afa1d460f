#pragma once
// setRingSweep: the lit arc of a segmented ring model, such as a loading screen's progress hoop.
//
// The ring lies in its model's y-z plane, as a dialog model does: seen from the dialog camera its
// angles run clockwise from the top (+z), the dialog's x being the model's -y. Its level-0 mesh
// lists one tip vertex per segment border first, in that order: tip j is the outer corner at the
// angle j x 360 / count. A sweep of `degrees` covers n = floor(degrees / (360 / count) + 0.5)
// segments, clamped to 1 .. count - 1, and puts tip n at the exact angle on the radius (kept
// within half a segment of its border where n was clamped), with its texture coordinates on the
// circle of the texture radius about (0.5, 0.5); the other tips stand at their borders, so that
// an earlier sweep leaves no trace. Returns n; 0, with nothing changed, for fewer than 2
// segments. A ring without a fixed mesh of at least count vertices keeps its vertices as they are.

class W4dPhysicalObject;

int setRingSweep(W4dPhysicalObject& ring, float degrees, int count, float radius, float textureRadius);
