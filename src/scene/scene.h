// The spinning cube: frame drawing, projection and animation callbacks.
#ifndef TARAVELLE_SCENE_H
#define TARAVELLE_SCENE_H

// Display callback: clears, places the camera, turns by the three angles,
// draws the cube and swaps the buffers.
void renderFrame();

// Emits a cube of edge `size` whose lowest corner is (x, y, z), one solid
// colour per face, as one block of quads. Leaves the current matrix as found.
void drawCube(float x, float y, float z, float size);

// Reshape callback: whole-window viewport, 45-degree perspective, and the
// modelview matrix left current and reset.
void resizeView(int width, int height);

// The cube's three angles, degrees in [0, 360).
struct TurnAngles {
    float x, y, z;
};

// Where the angles are `deltaMs` milliseconds after `from`: each turns at
// its own rate, and one that reaches 360 or more starts again from 0.
TurnAngles turnedBy(TurnAngles from, int deltaMs);

// Idle callback: advances the angles by the time since the last call and
// asks for a redraw.
void advanceRotation();

// Window status callback: no idling while the window is unmapped,
// iconified or fully covered.
void idleOnlyWhileShown(int state);

// The same for a window the window manager shows minimised but leaves
// mapped (compositing ones do): no idling while `shownMinimised`.
void idleOnlyWhileNotMinimised(bool shownMinimised);

#endif
