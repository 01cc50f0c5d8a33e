/* The GL ES 3 header ImGui's OpenGL3 backend asks for, served by libepoxy so one loader serves
   both ES 3 and desktop GL contexts. GL_POLYGON_MODE is hidden because the backend would query
   it, which an ES context rejects every frame. */
#pragma once
#include <epoxy/gl.h>
#undef GL_POLYGON_MODE
