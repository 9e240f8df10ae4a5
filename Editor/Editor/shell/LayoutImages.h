// Images chosen by the document's layout kind (0..7): the name bars of the
// mixer area and the meter-bridge backgrounds.
#pragma once

#include <QImage>
#include <QList>
#include <QVariant>

namespace NS_LayoutImages {

inline constexpr int kKinds = 8;

// The images of `paths`, in order, each held as a QVariant.
QList<QVariant> load(const char* const (&paths)[kKinds]);
// The image for `kind`; an empty image when the list holds none there.
QImage pick(const QList<QVariant>& images, unsigned int kind);

}  // namespace NS_LayoutImages
