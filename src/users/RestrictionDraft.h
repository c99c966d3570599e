#pragma once

#include <QString>

struct SiteRecord;

// The user window's working copy of one user's relay restrictions on one site: two characters
// per channel, raise then lower, "1" allowed. Nothing reaches the site until save().
class RestrictionDraft
{
public:
    // Takes the user's text from the site; a user without a pair starts with everything
    // allowed and gets a pair when saved.
    void open(SiteRecord &site, const QString &userName);

    QString userName() const { return m_userName; }
    int channelCount() const { return int(m_text.size() / 2); }
    // Channels count from 1.
    bool raiseAllowed(int channel) const { return at(2 * channel - 2); }
    bool lowerAllowed(int channel) const { return at(2 * channel - 1); }
    void setRaiseAllowed(int channel, bool allowed) { set(2 * channel - 2, allowed); }
    void setLowerAllowed(int channel, bool allowed) { set(2 * channel - 1, allowed); }

    // Writes the working copy into the user's own pair, looked up again by name so that a list
    // changed meanwhile never gets it on another user's pair; a user without one gets a pair.
    void save(SiteRecord &site) const;

private:
    bool at(int index) const { return index >= 0 && index < m_text.size() && m_text[index] == QLatin1Char('1'); }
    void set(int index, bool allowed);

    QString m_userName;
    QString m_text;
};
