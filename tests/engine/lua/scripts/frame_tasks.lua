-- Tasks started here; the C++ test steps frames of 0.1 s and reads `log`.
log = {}
local function note(s) log[#log + 1] = s end

seconds = FrameTask.Start(function(label)
    note(label .. " start")
    FrameTask.WaitSeconds(0.25)
    note(label .. " after 0.25s")
    FrameTask.WaitFrames(2)
    note(label .. " after 2 frames")
end, "A")

waiter = FrameTask.Start(function()
    FrameTask.WaitFor(Operation)
    note("operation done")
end)

stopped = FrameTask.Start(function()
    FrameTask.WaitNextFrame()
    note("must not run")
end)
FrameTask.Stop(stopped)

failing = FrameTask.Start(function()
    FrameTask.WaitNextFrame()
    error("task failed on purpose")
end)

flag = false
FrameTask.Start(function()
    FrameTask.WaitUntil(function() return flag end)
    note("flag seen")
end)

FrameTask.Start(function()
    FrameTask.WaitRealSeconds(0.35)
    note("real 0.35s")
end)
