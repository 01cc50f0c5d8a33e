#include "engine/core/engine.h"
int main() { engine::Engine e; return 0; }
