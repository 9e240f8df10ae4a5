/*
 * Loads a fixed set of images into QVariants and returns them by index.
 */
#include "LayoutImages.h"

QList<QVariant> NS_LayoutImages::load(const char* const (&paths)[kKinds])
{
    QList<QVariant> images;
    for (const char* path : paths)
        images.append(QImage(path));
    return images;
}

QImage NS_LayoutImages::pick(const QList<QVariant>& images, unsigned int kind)
{
    // A negative kind converted to unsigned becomes huge and is caught here.
    if (kind >= static_cast<unsigned int>(images.size()))
        return QImage();
    return images[static_cast<int>(kind)].value<QImage>();
}
