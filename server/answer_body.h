// A Beast body type for an Answer: the serializer sends the answer's pieces
// as they are, after the header and in the same gathered write, so cached
// listing text goes from the page cache to the socket without a copy.
#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional.hpp>

#include <utility>
#include <vector>

#include "server/answer.h"

namespace brastel::server {

struct AnswerBody {
    using value_type = Answer;

    static std::uint64_t size(const value_type& body) { return body.size(); }

    class writer {
    public:
        using const_buffers_type = std::vector<boost::asio::const_buffer>;

        template <bool isRequest, class Fields>
        writer(const boost::beast::http::header<isRequest, Fields>&, const value_type& body) : m_body(body) {}

        void init(boost::beast::error_code& ec) { ec = {}; }

        // The whole body in one go: every piece is already in memory.
        boost::optional<std::pair<const_buffers_type, bool>> get(boost::beast::error_code& ec) {
            ec = {};
            if (m_given) return boost::none;
            m_given = true;
            const_buffers_type buffers;
            buffers.reserve(m_body.pieces().size());
            for (const auto& piece : m_body.pieces()) buffers.emplace_back(piece->data(), piece->size());
            return std::make_pair(std::move(buffers), false);
        }

    private:
        const value_type& m_body;
        bool m_given = false;
    };
};

} // namespace brastel::server
