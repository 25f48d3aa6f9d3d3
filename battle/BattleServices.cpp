/*
 * Defines the tutorial's start hook, which begins empty, so StartTutorial does nothing until one
 * is set.
 */
#include "battle/BattleServices.h"

#include "battle/Battlefield.h"
#include "core/SceneManager.h"
#include "core/WindowsQueue.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "net/ClientManager.h"

std::function<void()> TutorialManager::startHook;

