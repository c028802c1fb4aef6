// Ramped output: ramps advanced step by step, automation combined with
// modulation by mode, the speed limit that postpones an output, deferral to
// the main thread, and the types that never ramp. Scheduler time is stepped
// by hand.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "core/kernel/threads/systhread.h"
#include "param_box.h"
#include "scheduler_time.h"

namespace {

// A named Float parameter 0 to 100 on a box, with its ramps at rest.
class Ramp : public ::testing::Test {
protected:
    void SetUp() override
    {
        scheduler_time_reset();
        device_ = std::make_unique<ParamDevice>(
            patcher_json({parambox_json("obj-1", "gain", R"("parameter_mmax": 100.0)")}));
        device_->name_all();
        x_ = device_->param("obj-1");
        ASSERT_NE(x_, nullptr);
        parambox_log().clear();
    }
    void TearDown() override { device_.reset(); }

    // Starts an automation ramp at time t to the value over ms milliseconds.
    void automate(double t, double to, double ms)
    {
        double delta = to - x_->p_automation_value;
        x_->p_automation_rate = ms != 0 ? delta / ms : delta;
        x_->p_automation_time = t;
        x_->p_automation_remaining = ms;
    }
    // The box values set so far, as text.
    std::vector<std::string> outputs() const { return parambox_log().setvalueof; }

    std::unique_ptr<ParamDevice> device_;
    t_param_object *x_ = nullptr;
};

TEST_F(Ramp, ARampOfNoDurationJumpsOnTheNextStep)
{
    automate(5, 70, 0);
    param_object_tick(x_, 10, 0);
    EXPECT_DOUBLE_EQ(x_->p_automation_value, 70);
    EXPECT_EQ(x_->p_automation_rate, 0);
    EXPECT_EQ(outputs(), (std::vector<std::string>{"70."}));
}

TEST_F(Ramp, ARampReachesItsTargetInStepsAndStops)
{
    x_->p_mmax = x_->p_lmax = 1;
    automate(0, 1, 100);
    param_object_tick(x_, 50, 0);
    EXPECT_DOUBLE_EQ(x_->p_automation_value, 0.5);
    param_object_tick(x_, 100, 0);
    EXPECT_DOUBLE_EQ(x_->p_automation_value, 1);
    EXPECT_EQ(x_->p_automation_rate, 0);
    param_object_tick(x_, 150, 0);   // stopped: no output
    EXPECT_EQ(outputs(), (std::vector<std::string>{"0.5", "1."}));
}

TEST_F(Ramp, AStepAtTheSettingTimeAddsOneMillisecondsChange)
{
    automate(20, 100, 100);
    param_object_tick(x_, 20, 0);
    EXPECT_DOUBLE_EQ(x_->p_automation_value, 1);
    EXPECT_DOUBLE_EQ(x_->p_automation_remaining, 100);
}

TEST_F(Ramp, AnOutputInsideTheSpeedLimitIsPostponedToItsEnd)
{
    poll_scheduler_at(10);
    automate(10, 100, 0);
    param_object_tick(x_, 10, 0);
    ASSERT_EQ(outputs().size(), 1u);
    poll_scheduler_at(10.4);
    automate(10.4, 50, 0);
    param_object_tick(x_, 10.4, 0);
    EXPECT_EQ(outputs().size(), 1u);   // held back, not dropped
    poll_scheduler_at(10.9);
    EXPECT_EQ(outputs().size(), 1u);
    poll_scheduler_at(11.0);           // 0.6 ms after the step
    EXPECT_EQ(outputs(), (std::vector<std::string>{"100.", "50."}));
    EXPECT_DOUBLE_EQ(x_->p_output_time, 11.0);
}

TEST_F(Ramp, ModulationOffsetsTheAutomationByMode)
{
    struct Case {
        long mode;
        double v, m, out;
    };
    const Case cases[] = {
        {PARAM_MOD_UNIPOLAR, 60, 0, 30},    // the midpoint of lo and v
        {PARAM_MOD_UNIPOLAR, 60, 1, 60},    {PARAM_MOD_UNIPOLAR, 60, -1, 0},
        {PARAM_MOD_BIPOLAR, 30, 1, 60},     // 2v - lo in the lower half
        {PARAM_MOD_BIPOLAR, 50, 1, 100},    {PARAM_MOD_BIPOLAR, 80, 1, 100},
        {PARAM_MOD_BIPOLAR, 80, -1, 60},    {PARAM_MOD_ADDITIVE, 30, 0.5, 55},
        {PARAM_MOD_ADDITIVE, 30, -1, 0},    {PARAM_MOD_ABSOLUTE, 30, 5, 35},
        {PARAM_MOD_ABSOLUTE, 98, 5, 100},   {PARAM_MOD_NONE, 30, 5, 30},
    };
    double t = 100;
    for (const Case &c : cases) {
        x_->p_modmode = c.mode;
        x_->p_automation_value = c.v;
        x_->p_modulation_value = c.m;
        param_object_tick(x_, t += 10, 1);
        EXPECT_DOUBLE_EQ(x_->p_lval, c.out) << c.mode << " " << c.v << " " << c.m;
    }
}

TEST_F(Ramp, DeferredOutputReachesTheBoxLaterOnTheMainThread)
{
    x_->p_defer = 1;
    automate(0, 40, 0);
    bool was_main = true;
    std::thread scheduler([&] {
        was_main = systhread_ismainthread();
        param_object_tick(x_, 5, 0);
    });
    scheduler.join();
    EXPECT_FALSE(was_main);
    EXPECT_DOUBLE_EQ(x_->p_automation_value, 40);
    EXPECT_TRUE(outputs().empty());
    poll_scheduler_at(6);
    run_main_queue();
    EXPECT_EQ(outputs(), (std::vector<std::string>{"40."}));
}

TEST_F(Ramp, BlobAndFileParametersNeverRamp)
{
    for (long type : {PARAM_TYPE_BLOB, PARAM_TYPE_FILE}) {
        object_attr_setlong(x_, gensym("parameter_type"), type);
        automate(0, 40, 0);
        param_object_tick(x_, 50 * type, 0);
        EXPECT_TRUE(outputs().empty()) << type;
    }
}

TEST_F(Ramp, AValueFromOutsideGoesThroughTheAutomationAndIsSteppedOnItsWay)
{
    x_->p_steps = 5;
    poll_scheduler_at(50);
    object_attr_setfloat(device_->box("obj-1"), gensym("valueof"), 37);
    EXPECT_DOUBLE_EQ(x_->p_automation_value, 25);
    EXPECT_DOUBLE_EQ(x_->p_lval, 25);
    EXPECT_EQ(outputs(), (std::vector<std::string>{"25."}));
    EXPECT_EQ(param_valueof_setting(x_->p_valueof_attr), 0);
}

} // namespace
