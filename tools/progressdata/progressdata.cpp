// Writes a sample load-step timings file: one repository holding the sequence "Sample_Load"
// (version 1) of three steps, each measured over a few runs. The demo's copy is made with
//   build/tools/progressdata/progressdata demo/PData/ProgressData.ppd

#include "base/tasks/progresstask.hpp"
#include "base/tasks/progresstaskrepository.hpp"
#include "base/tasks/progresstasksequence.hpp"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: progressdata <output file>\n");
        return 2;
    }
    struct Step
    {
        const char* name;
        double multiplier;
        double metric;
        double seconds[3];
    };
    const Step steps[] = {
        {"Load_Terrain", 0.02, 16.0, {0.30, 0.34, 0.31}},
        {"Load_Models", 0.05, 12.0, {0.70, 0.58, 0.61}},
        {"Load_Sounds", 0.5, 1.0, {0.45, 0.52, 0.40}},
    };
    BaseProgressTaskRepository repository;
    auto* pSequence = new BaseProgressTaskSequence("Sample_Load", 1);
    for (const Step& step : steps)
    {
        auto* pTask = new BaseProgressTask(step.name, step.multiplier);
        for (double seconds : step.seconds)
            pTask->addMeasurement(step.metric, seconds);
        pSequence->addTask(pTask);
    }
    repository.addSequence(pSequence);

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    {
        PerOstream out(file);
        out << &repository;
    }
    file.close();
    if (!file)
    {
        std::fprintf(stderr, "progressdata: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
