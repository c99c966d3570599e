#pragma once

#include <QString>

// A symbolic link that names the line's device under a stable path (for example a program's
// ports folder). Removed again when the simulation ends, unless something else took its place.
class LinkAlias
{
public:
    LinkAlias() = default;
    LinkAlias(const LinkAlias &) = delete;
    LinkAlias &operator=(const LinkAlias &) = delete;
    ~LinkAlias();

    // Replaces an existing symbolic link; refuses to replace anything else.
    bool create(const QString &path, const QString &target, QString *error);

private:
    QString m_path;
    QString m_target;
};
