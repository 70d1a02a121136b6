#include "scene/scene.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include "scene_state/scene_state.h"

void renderFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    // Fixed camera on the +Z axis, 6 units from the cube's centre.
    gluLookAt(0.0, 0.0, 6.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);

    // X, then Y, then Z: the order shapes the motion.
    glRotatef(angleX, 1.0f, 0.0f, 0.0f);
    glRotatef(angleY, 0.0f, 1.0f, 0.0f);
    glRotatef(angleZ, 0.0f, 0.0f, 1.0f);

    drawCube(-1.0f, -1.0f, -1.0f, 2.0f);

    glFlush();
    glutSwapBuffers();
}

void drawCube(float x, float y, float z, float size)
{
    const float s = size;

    glPushMatrix();
    glTranslatef(x, y, z);

    glBegin(GL_QUADS);
    // Back (z = 0): cyan.
    glColor3ub(0, 255, 255);
    glVertex3f(0, 0, 0);
    glVertex3f(0, s, 0);
    glVertex3f(s, s, 0);
    glVertex3f(s, 0, 0);
    // Front (z = s): green.
    glColor3ub(0, 255, 0);
    glVertex3f(0, 0, s);
    glVertex3f(0, s, s);
    glVertex3f(s, s, s);
    glVertex3f(s, 0, s);
    // Bottom (y = 0): red.
    glColor3ub(255, 0, 0);
    glVertex3f(0, 0, 0);
    glVertex3f(0, 0, s);
    glVertex3f(s, 0, s);
    glVertex3f(s, 0, 0);
    // Top (y = s): blue.
    glColor3ub(0, 0, 255);
    glVertex3f(0, s, 0);
    glVertex3f(0, s, s);
    glVertex3f(s, s, s);
    glVertex3f(s, s, 0);
    // Left (x = 0): magenta.
    glColor3ub(255, 0, 255);
    glVertex3f(0, 0, 0);
    glVertex3f(0, 0, s);
    glVertex3f(0, s, s);
    glVertex3f(0, s, 0);
    // Right (x = s): yellow.
    glColor3ub(255, 255, 0);
    glVertex3f(s, 0, 0);
    glVertex3f(s, 0, s);
    glVertex3f(s, s, s);
    glVertex3f(s, s, 0);
    glEnd();

    glPopMatrix();
}
