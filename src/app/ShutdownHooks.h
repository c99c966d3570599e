#pragma once

#include <functional>

// The steps of the final shutdown, in the order they run. Each part of the program that has
// something to save or close fills its step; a step left empty is skipped.
struct ShutdownHooks
{
    std::function<void()> saveWorkspace;
    std::function<void()> saveUsers;
    std::function<void()> unloadConfigurationDialog;
    // From the last site tab down to the second; the first tab always remains.
    std::function<void()> removeSiteTabs;
    std::function<void()> closeMeterWindows;
    // Every other window first, then the sites window, then the main window.
    std::function<void()> unloadWindows;
};
