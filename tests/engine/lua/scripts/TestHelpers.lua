-- Assertions shared by the script tests.
local T = {}

function T.eq(actual, expected, what)
    if actual ~= expected then
        error(string.format("%s: expected %s, got %s", what or "value", tostring(expected), tostring(actual)), 2)
    end
end

function T.near(actual, expected, what, eps)
    if math.abs(actual - expected) > (eps or 1e-4) then
        error(string.format("%s: expected %s, got %s", what or "value", tostring(expected), tostring(actual)), 2)
    end
end

-- fn must raise an error whose message contains every given piece (plain text).
function T.fails(fn, ...)
    local ok, err = pcall(fn)
    if ok then
        error("expected an error, but the call succeeded", 2)
    end
    err = tostring(err)
    for _, piece in ipairs({ ... }) do
        if not string.find(err, piece, 1, true) then
            error(string.format("error %q does not mention %q", err, piece), 2)
        end
    end
    return err
end

return T
