-- Run by `brisvane lua`: ends with the status asked for by its first argument.
local mode = arg[1]
if mode == "exit" then
    io.stdout:write("leaving\n")
    os.exit(tonumber(arg[2]))
elseif mode == "error" then
    local function deep() error("script failed here") end
    deep()
end
