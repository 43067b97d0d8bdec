#pragma once

#include "SingleImageView.h"

// One picture with an area-of-interest outline. Also the never-shown T2 image
// holder: it scales fast and ignoring the aspect, so the holder's pixels line up
// with the overlay scale exactly.
class T2_View : public SingleImageView
{
    Q_OBJECT

public:
    T2_View();
    ~T2_View() override;
};
