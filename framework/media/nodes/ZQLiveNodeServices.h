#pragma once

class ZQClassroomContext;
class ZQDisplaySleepAssertion;
class ZQQosSink;
class ZQUserManager;

// What the participant nodes of one room use besides their media session: the
// logged-in user (who is "myself"), the classroom context (the machine's
// class), where QoS records go, and the display-sleep assertion of the own
// user's node. All must outlive the nodes.
struct ZQLiveNodeServices {
    const ZQUserManager& user;
    const ZQClassroomContext& classroom;
    ZQQosSink& qos;
    ZQDisplaySleepAssertion& displaySleep;
};
