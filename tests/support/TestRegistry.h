#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

// One test executable per subsystem: each QtTest class registers itself here and the shared
// main runs them all in turn (or only those named with -class NAME).
namespace TestRegistry {

using Factory = std::function<std::unique_ptr<QObject>()>;

struct Entry
{
    const char *name;
    Factory make;
};

std::vector<Entry> &entries();

struct Registrar
{
    Registrar(const char *name, Factory make) { entries().push_back({name, std::move(make)}); }
};

} // namespace TestRegistry

#define KORVO_TEST(Class) \
    static TestRegistry::Registrar korvoRegistrar_##Class(#Class, [] { return std::make_unique<Class>(); });
