#pragma once

#include <QString>

// What the gallery searches for and how it orders the cards. It lives as long as the app's
// context, so both survive leaving the gallery and coming back.
struct GalleryQuery {
    QString text;
    int sort = 1; // GalleryModel::ImportDate
};
