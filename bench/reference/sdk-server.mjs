// The reference for bench_mcp_service: the MCP SDK's Streamable HTTP server,
// stateless with JSON responses, and one tool equal to the bench's "echo".
// Usage: node sdk-server.mjs <port>; prints "ready" once it listens.
import http from "node:http";
import { McpServer } from "@modelcontextprotocol/sdk/server/mcp.js";
import { StreamableHTTPServerTransport } from "@modelcontextprotocol/sdk/server/streamableHttp.js";
import { z } from "zod";

function makeServer() {
  const server = new McpServer({ name: "Reference", version: "1.0" });
  server.tool("echo", "Answers its text.", { text: z.string() }, async (args) => ({
    content: [{ type: "text", text: JSON.stringify(args) }],
  }));
  return server;
}

const port = Number(process.argv[2]);
http
  .createServer(async (req, res) => {
    const chunks = [];
    for await (const chunk of req) chunks.push(chunk);
    const body = chunks.length ? JSON.parse(Buffer.concat(chunks).toString()) : undefined;
    const server = makeServer();
    const transport = new StreamableHTTPServerTransport({ sessionIdGenerator: undefined, enableJsonResponse: true });
    res.on("close", () => {
      transport.close();
      server.close();
    });
    await server.connect(transport);
    await transport.handleRequest(req, res, body);
  })
  .listen(port, "127.0.0.1", () => console.log("ready"));
