#pragma once

#include "SingleImageView.h"

// One DWI or ADC picture with an area-of-interest outline; it can save its
// picture. Also the never-shown DWI and ADC image holders, which scale smoothly
// and keep the aspect, unlike the T2 view.
class MaskView : public SingleImageView
{
    Q_OBJECT

public:
    MaskView();
    ~MaskView() override;

public slots:
    void save2DImage() override;
};
