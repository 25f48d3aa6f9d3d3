/*
 * Enters Player in the engine's component registry through one macro.
 */
#include "net/Player.h"

#include "engine/content/ComponentRegistry.h"

ENGINE_COMPONENT(Player)
