-- "ArmyLevel >= bound, limit 30" with a random bound in the seeded range 1..300.
local token = os.getenv("TOKEN")
local threads = 0
function setup(thread)
  threads = threads + 1
  thread:set("seed", threads)
end
function init(args)
  math.randomseed(15485863 * seed)
end
function request()
  local path = string.format("/v1/armys?field=ArmyLevel&min=%d&limit=30", math.random(1, 300))
  return wrk.format("GET", path, {["Authorization"] = "Bearer " .. token})
end
