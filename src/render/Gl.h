#pragma once
// Every GL call goes through libepoxy, which resolves the GL ES 3.0 entry points of
// whatever context is current.
#include <epoxy/gl.h>
