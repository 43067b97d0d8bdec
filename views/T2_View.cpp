/*
 * Supplies the base's scaling choice: unsmoothed, with the aspect ratio ignored.
 */
#include "T2_View.h"

T2_View::T2_View()
    : SingleImageView(Qt::IgnoreAspectRatio, Qt::FastTransformation)
{
}

T2_View::~T2_View() = default;
