#pragma once

// What the preferences window may ask of a pane beyond its view: bring itself up to date when it
// is chosen or shown, and write the user's unsaved edits when the window closes. Both optional.
class QVPreferencePane
{
public:
    virtual ~QVPreferencePane() = default;
    virtual void refresh() {}
    virtual void saveSettings() {}
};
