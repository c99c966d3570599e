/*
 * Keeps the list in a function-local static, created on first registration.
 */
#include "TestRegistry.h"

std::vector<TestRegistry::Entry> &TestRegistry::entries()
{
    static std::vector<Entry> all;
    return all;
}
