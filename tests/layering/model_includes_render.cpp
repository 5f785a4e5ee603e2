// Compiled with exactly the model layer's include roots (those of model and
// base): a model file that reaches up for a render header must not build.
#include "object_node.h"
#include "scene_drawing.h"
