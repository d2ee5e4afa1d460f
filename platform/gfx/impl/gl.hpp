#pragma once
// OpenGL for the layer's sources (compatibility profile; entry points linked directly).

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
