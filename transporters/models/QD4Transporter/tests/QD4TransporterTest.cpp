#include "QD4Fixture.h"

TEST_F(QD4Fixture, ClaimsTheDeviceWithItsStreamLayout) {
    start();
    EXPECT_EQ(transporter->GetNumOutputStreams(), 2u);
    EXPECT_EQ(transporter->GetNumInputStreams(), 23u);
    EXPECT_EQ(transporter->GetNumHB7InputStreams(), 5u);
}
