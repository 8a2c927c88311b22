#pragma once

#include "platform/Preferences.h"
#include "shelf/controller/HandleHintUsage.h"

#include <QMap>
#include <QString>

namespace vq::shelf {

class FilmShelfView;

// The handle's gesture hints on the view: each gesture is counted up to 3 in the preferences;
// once all are, the hints retire and the view stops offering them.
class ShelfHandleHints {
public:
    ShelfHandleHints(FilmShelfView& view, platform::Preferences& preferences);

    QMap<QString, int> usage() const;
    bool isRetired() const;
    void note(HandleHintUse use);
    // The view told whether the hints are retired, after the stored counts changed outside.
    void refresh();

private:
    FilmShelfView& m_view;
    platform::Preferences& m_preferences;
};

} // namespace vq::shelf
