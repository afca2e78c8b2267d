#pragma once
// Velocities from the arrival times of two receivers, and the velocity of the borehole
// fluid from two arrival times of the refracted wave with the annulus between probe and
// wall.
namespace sq {

// |far - near| offsets (in a length unit) over the time difference (µs): length unit
// per second; NullValue when a time is missing or the times are equal.
float ArrivalTimeVelocity(float nearOffset, float farOffset, float nearTime, float farTime);

// The fluid velocity from the refracted arrival times t1, t2 (µs) at offsets z1, z2 and
// the annulus a (all lengths in one unit; velocity in that unit per second). NullValue
// when an input is missing, the times are equal or there is no annulus (a < 0).
float RefractedFluidVelocity(float z1, float z2, float t1us, float t2us, float annulus);

}  // namespace sq
